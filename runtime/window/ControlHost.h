// What a control may ask of the window that holds it.
#pragma once

#include "runtime/paint/DeviceScale.h"
#include "runtime/paint/Geometry.h"

namespace runtime {

class ModuleList;
class Pictures;

class ControlHost {
 public:
  virtual ~ControlHost() = default;
  // Queues an event for one of the window's controls, behind the waiting ones.
  virtual void Post(int event, int control) = 0;
  // Marks part of the client area (logical client coordinates) for repainting.
  virtual void Invalidate(Rect area) = 0;
  // The modules that pictures are looked up in.
  virtual const ModuleList& Modules() const = 0;
  // What decodes them: the runtime's picture cache, and the PNG module.
  virtual Pictures& GetPictures() const = 0;
  // The DPI the controls paint their frames, marks and text at: the window's
  // font DPI times its device scale.
  virtual int PaintDpi() const = 0;
  // How many device pixels make one of the window's logical pixels.
  virtual DeviceScale Scale() const = 0;
};

}  // namespace runtime

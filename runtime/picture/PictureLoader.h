// Resolving an image name to a picture among the modules' resources or files.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/module/ModuleList.h"
#include "runtime/paint/Bitmap.h"
#include "runtime/paint/DeviceScale.h"
#include "runtime/picture/Pictures.h"

namespace runtime {

// Longer image names find nothing: their resource name would not fit the
// 260-character buffer that names are formed in.
inline constexpr std::size_t kMaxPictureName = 259;
// A file larger than this is not read as a picture.
inline constexpr std::size_t kMaxPictureFileBytes = 16 * 1024 * 1024;
// The resource type that pictures are stored under.
inline constexpr std::string_view kPictureResourceType = "IMAGE";

// The picture that `name` names, decoded, or nothing.
//
// A leading "~" asks for resources before files. The resource name is the
// name without "~", each "." made "_" and upper-cased ("~Slider-On.png" is
// SLIDER-ON_PNG, type IMAGE). Resources are looked up in `window_module`
// when it is given and is not the executable (the first of `modules`), then
// among the executable's resources in the modules' search order; the file of
// the same name, relative to the working directory, is tried after each
// look-up that yields no picture. Without "~" the file comes first, then the
// same look-ups. The extension, compared without case, picks the decoder;
// only ".png" has one, through `pictures` (the picture cache, or the PNG
// module). Data that a decoder refuses count as not found. A name that finds
// nothing is no error: the result is empty and nothing is reported.
std::optional<Bitmap> LoadPicture(Pictures& pictures, std::string_view name, const ModuleList& modules,
                                  const ModuleDescription* window_module = nullptr);
// The same through the PNG module alone, without a picture cache.
std::optional<Bitmap> LoadPicture(std::string_view name, const ModuleList& modules,
                                  const ModuleDescription* window_module = nullptr);

// Pictures drawn for a device scale of n (2, 3 or 4) are named as the
// picture with "@nx" before the extension: "~slider-on@2x.png" (the resource
// SLIDER-ON@2X_PNG, or the file of that name) is the 2x version of
// "~slider-on.png", found by the same rules.
inline constexpr int kLargestPictureVersion = 4;
// The name of the version of `name` drawn for `factor` (1 is `name` itself).
std::string PictureVersionName(std::string_view name, int factor);

// The picture `name` names, as shown at `scale`: its stored size times the
// scale, each side rounded to the nearest pixel. At scale 1 it is exactly
// LoadPicture. At another scale it is the version drawn for that scale when
// there is one, shown pixel for pixel; else the nearest larger version,
// reduced with a box filter; else the largest smaller one (the 1x picture
// at worst), enlarged bilinearly (Resample). A version of factor n stands
// for the picture at its size / n.
std::optional<Bitmap> LoadPictureAt(Pictures& pictures, std::string_view name, const ModuleList& modules,
                                    DeviceScale scale, const ModuleDescription* window_module = nullptr);
// The same through the PNG module alone, without a picture cache.
std::optional<Bitmap> LoadPictureAt(std::string_view name, const ModuleList& modules, DeviceScale scale,
                                    const ModuleDescription* window_module = nullptr);

}  // namespace runtime

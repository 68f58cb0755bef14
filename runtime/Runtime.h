// Everything a program calls: windows, events, controls, properties, the
// message box, record queues and references.
#pragma once

#include "runtime/events/EventNumber.h"
#include "runtime/system/ControlOperations.h"
#include "runtime/system/DataOperations.h"
#include "runtime/system/EventOperations.h"
#include "runtime/system/MessageOperations.h"
#include "runtime/system/WindowOperations.h"
#include "runtime/window/ControlKind.h"
#include "runtime/window/Property.h"

// All of the framework's stock controls in one include, for editor layouts. Main thread only.
#pragma once

#include "IBKnobControl.h"
#include "IBSliderControl.h"
#include "IBSwitchControl.h"
#include "IBitmapControl.h"
#include "ICornerResizerControl.h"
#include "IControl.h"
#include "IKnobControlBase.h"
#include "ISliderControlBase.h"

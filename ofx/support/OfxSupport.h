#pragma once

// The whole support layer.

#include "Clip.h"
#include "ClipDescriptor.h"
#include "HostDescription.h"
#include "Image.h"
#include "ImageEffect.h"
#include "ImageEffectDescriptor.h"
#include "Interact.h"
#include "ParamDescriptors.h"
#include "Params.h"
#include "PluginFactory.h"
#include "PropertySet.h"
#include "SupportEnums.h"
#include "SupportExceptions.h"

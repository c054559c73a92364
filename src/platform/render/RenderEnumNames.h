#pragma once
// Names of the render enums as scene files write them, for every class that reflects a field of
// one of these types.
#include "platform/core/Reflect.h"
#include "platform/render/Font.h"
#include "platform/render/Material.h"
#include "platform/render/RenderList.h"

RS_ENUM_NAMES(rs::MaterialShader, "Lit", "Unlit")
RS_ENUM_NAMES(rs::SurfaceType, "Auto", "Opaque", "Transparent")
RS_ENUM_NAMES(rs::CullMode, "Back", "Off")
RS_ENUM_NAMES(rs::TextAlign, "Left", "Center", "Right")
RS_ENUM_NAMES(rs::TextAnchor, "Top", "Middle", "Bottom", "Baseline")
RS_ENUM_NAMES(rs::BillboardMode, "None", "Spherical", "Upright")
RS_ENUM_NAMES(rs::BlendMode, "Alpha", "Additive")

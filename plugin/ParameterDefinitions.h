#pragma once

namespace OFX {
class ImageEffectDescriptor;
} // namespace OFX

// Defines the page "Controls" and every parameter of the effect on it, in page order, each
// group before its members. Lists the preset files while it defines "presets" (a missing presets
// folder throws) and lists and sorts the font families into the module-wide list while it defines
// "fontFamily".
void defineParameters(OFX::ImageEffectDescriptor& desc);

#pragma once

#include <string>

namespace OFX {
class ChoiceParam;
} // namespace OFX

// Values as the plug-in uses them. A host need not keep a value inside the range the parameter
// declares (a project file, a script or an expression can carry any number), so every number
// read is brought into the declared range of its parameter's table row first: a value beyond a
// limit becomes that limit, a choice beyond its options the nearest option, and a double that is
// not finite the parameter's default. Values inside the range are returned unchanged, as are
// values of names the table does not hold.

int limitedInt(const std::string& name, int value, int component = 0);
double limitedDouble(const std::string& name, double value, int component = 0);

// A choice index brought among the choice's options: those of its table row, or, for a choice
// whose options are listed while it is defined (presets, font families), those it holds.
int limitedChoice(const OFX::ChoiceParam& param, int index);

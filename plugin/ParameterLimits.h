#pragma once

#include <string>

// Values as the plug-in uses them. A host need not keep a value inside the range the parameter
// declares (a project file, a script or an expression can carry any number), so every number
// read is brought into the declared range of its parameter's table row first: a value beyond a
// limit becomes that limit, a choice beyond its options the nearest option, and a double that is
// not finite the parameter's default. Values inside the range are returned unchanged, as are
// values of names the table does not hold.

int limitedInt(const std::string& name, int value, int component = 0);
double limitedDouble(const std::string& name, double value, int component = 0);

// The suite's typed objects that travel between the console and other programs as what they are.
#pragma once

namespace app {

// A ZPL.Dictionary of another program (the login dictionary of EnterHVApp, a function's parameters) arrives
// as a dictionary, so that the console's casts to the dictionary hold; its items stay in that program.
void RegisterBusInterfaces();

}  // namespace app

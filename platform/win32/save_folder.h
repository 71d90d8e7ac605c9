#pragma once
// Where a Windows game keeps its saves: %APPDATA%\Gravemire, the user's
// roaming application data, which Windows backs up and carries to other machines.

#include <string>

// Makes the folder where it is missing and works in it from now on (the save
// files are named in the working directory). On failure, why, in one line.
bool enterSaveFolder(std::string& problem);

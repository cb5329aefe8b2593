#pragma once
// The developer tool's subcommands; each lives in a file of its own.
#include <string>
#include <vector>

namespace kumoyomi::tool {

using Args = std::vector<std::string>;  // the words after the subcommand

int QdaCommand(const Args& args);       // cmd_qda.cpp
int IdiomsCommand(const Args& args);    // cmd_idioms.cpp
int SettingsCommand(const Args& args);  // cmd_settings.cpp
int PasswordCommand(const Args& args);  // cmd_settings.cpp
int SimulateCommand(const Args& args);  // cmd_simulate.cpp

}  // namespace kumoyomi::tool

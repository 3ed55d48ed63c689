// machine.h - the machine file: what the simulated controller looks like.
//
// A YAML map; every key is known (a misspelt key is an error). Each key has one
// reader in machine.cpp's table, so a new setting is one function and one row.
#ifndef QV_HOST_MACHINE_H
#define QV_HOST_MACHINE_H

#include <yaml-cpp/yaml.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host/standins.h"
#include "host/yaml_read.h"
#include "tovi_sim.h"

namespace qvsim {

struct Machine {
  std::uint32_t start_tick = tovi_sim::kDefaultStartTick;  // clock at power-on
  std::optional<std::int64_t> epoch;                       // seconds of the wall clock at tick 0
  std::vector<std::string> hidden_functions;               // optional platform functions to hide
  std::optional<std::int32_t> unit_type;                   // display unit type code
  StandinSettings standins;  // the other tasks' stand-ins (standins.h)
  // Set-up actions of the families' keys, run in file order by apply_machine.
  std::vector<std::function<void()>> setup;
};

// Optional platform functions that a machine file may hide.
const std::vector<std::string>& optional_functions();

// Sets the simulated controller up as the machine file says, from a working
// controller (the CNC's factory items on every path).
void apply_machine(const Machine& m);

// Reads a machine file; false with the error otherwise.
bool load_machine(const std::string& path, Machine* out, InputError* error);
// Same, from text (tests); name stands for the file in errors.
bool parse_machine(const std::string& text, const std::string& name, Machine* out,
                   InputError* error);

}  // namespace qvsim

#endif

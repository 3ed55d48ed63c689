// registry.h - what machine files and scenarios may say, gathered by family.
//
// Each family of the simulated controller (display, input, PMC, CNC, files...)
// registers its machine-file keys, scenario steps and expectations in one
// function of its own (host/family_*.cpp). A key reader validates its value
// at load time and leaves what it sets up as an action of Machine::setup, so
// a bad file is refused before anything runs.
#ifndef QV_HOST_REGISTRY_H
#define QV_HOST_REGISTRY_H

#include <functional>
#include <map>
#include <string>

#include "host/machine.h"
#include "host/scenario.h"

namespace qvsim {

using MachineKeyReader = std::function<void(const YAML::Node& value, Machine* m)>;

struct Registry {
  std::map<std::string, MachineKeyReader> machine_keys;
  std::map<std::string, StepParser> steps;
  std::map<std::string, ExpectationParser> expectations;
};

// The registry of every family, built once.
const Registry& registry();

// Family registrations (each in its own file; a name may be registered once).
void register_core(Registry& r);  // start tick, epoch, optional functions; wait, at, console

void register_display(Registry& r);
void register_text(Registry& r);
void register_input(Registry& r);
void register_pmc(Registry& r);
void register_cnc(Registry& r);
void register_files(Registry& r);
void register_standins(Registry& r);
void register_services(Registry& r);  // the script modules' services
void register_cnc_prg(Registry& r);   // program folders, work shift, five-axis data
void register_cnc_tool(Registry& r);  // tool magazines, geometry, life use, data server

// The two halves of the core family.
void add_core_machine_keys(Registry& r);
void add_core_steps(Registry& r);

}  // namespace qvsim

#endif

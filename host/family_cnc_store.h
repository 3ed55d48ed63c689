// family_cnc_store.h - the `cnc` entries of the program store, operator
// messages, overlap amounts, figures and failure injection (family_cnc_store.cpp),
// which the CNC family hands over.
#ifndef QV_HOST_FAMILY_CNC_STORE_H
#define QV_HOST_FAMILY_CNC_STORE_H

#include <memory>

#include "host/registry.h"

namespace qvsim {

// Reads the keys of the `cnc` map that belong here (programs, executing,
// messages, overlap, figures, faults).
void read_cnc_store(const YAML::Node& v, Machine* m);
// True when a `cnc` step or expectation names an item of this family.
bool is_cnc_store_entry(const YAML::Node& v);
std::unique_ptr<Step> parse_cnc_store_step(const YAML::Node& v);
std::unique_ptr<Expectation> parse_cnc_store_expectation(const YAML::Node& v);

}  // namespace qvsim

#endif

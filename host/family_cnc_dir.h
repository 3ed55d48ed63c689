// family_cnc_dir.h - the `cnc` entries of the CNC alarms (family_cnc_dir.cpp),
// which the CNC family hands over.
#ifndef QV_HOST_FAMILY_CNC_DIR_H
#define QV_HOST_FAMILY_CNC_DIR_H

#include <memory>

#include "host/registry.h"

namespace qvsim {

// Reads the `alarms` key of the `cnc` map.
void read_cnc_dir(const YAML::Node& v, Machine* m);
// True when a `cnc` step names the alarms.
bool is_cnc_dir_entry(const YAML::Node& v);
std::unique_ptr<Step> parse_cnc_dir_step(const YAML::Node& v);

}  // namespace qvsim

#endif

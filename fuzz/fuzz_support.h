// fuzz_support.h - what the fuzz targets of the screen-data readers share.
//
// A target's input is either a whole container or the text of its members
// one after the other, split at kMemberSeparator. Each input starts on a
// fresh (or a reused) simulated controller whose F-ROM holds the screen-data
// container.
// The runtime's stop screens (out of memory, fatal error) end a real
// controller's run; here they end the input, which is not a finding.
#ifndef QV_FUZZ_FUZZ_SUPPORT_H
#define QV_FUZZ_FUZZ_SUPPORT_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qvfuzz {

// Separates the members of an input; a seed of several members is written
// by joining files with it (see join_seed).
inline constexpr std::string_view kMemberSeparator = "\n~~next member~~\n";

// The pieces of data between separators (one piece when there is none).
std::vector<std::string_view> split_members(const std::uint8_t* data, std::size_t size);

struct Member {
  std::string name;  // as stored in the container (upper case)
  std::string_view data;
};

// A fresh simulated controller and container layer, with no screen data.
void fresh_controller();
// The simulated controller of the earlier inputs, made once and kept in
// graphics mode, with the container layer as fresh_controller leaves it, an
// empty container and empty logs. A new controller costs its video pages,
// most of the time of an input that only reads and draws a member.
void reused_controller();
// Installs the screen-data container: members in order, or raw bytes.
// Installing again replaces it (close the channels first).
void install_members(const std::vector<Member>& members);
void install_container(const std::uint8_t* data, std::size_t size);

// Runs body: true when it returned, false when the runtime stopped on one
// of its stop screens. After a stop the container channels are closed, and
// the blocks body allocated and left unreleased are not reported as leaks.
bool run_to_stop(const std::function<void()>& body);

// Aborts with a message when a reader broke a promise of its interface.
void check(bool holds, const char* what);

}  // namespace qvfuzz

#endif

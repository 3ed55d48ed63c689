// state_services.h - the simulated controller's state of the services the
// script modules reach: failure injection by call name, CNC histories, CNC
// identity and protection, descriptors of drive files, the C library's
// time texts and random numbers, F-ROM user files and the serial line.
#ifndef QV_PLATFORM_STATE_SERVICES_H
#define QV_PLATFORM_STATE_SERVICES_H

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "fault.h"
#include "tovi.h"
#include "tovi_sim/services.h"

#pragma GCC visibility push(hidden)

namespace tovi {

class StreamDevice;

struct HistoryState {
  std::vector<tovi_sim::AlarmHistoryRecord> alarms;
  std::vector<tovi_sim::MessageHistoryRecord> messages;
  std::uint16_t operations = 0;
  bool running = true;
};

struct IdentityState {
  tovi_sim::CncIdentity identity;
  std::map<int, std::array<std::int16_t, 2>> protect;  // item -> {read, write}
  bool unlocked = false;
};

// An open descriptor of a drive file.
struct Descriptor {
  std::shared_ptr<StreamDevice> device;
  bool readable = false;
  bool writable = false;
};

struct FromUserFile {
  std::string name;
  std::string content;
  std::int32_t attribute = 0;
};

struct SerialState {
  bool open = false;
  bool loopback = true;
  std::deque<char> incoming;
  std::string sent;
};

struct ServicesState {
  FaultList<tovi_sim::CallFault> faults;
  HistoryState history;
  IdentityState cnc;
  std::map<int, Descriptor> descriptors;  // from 3
  std::uint32_t tmp_counter = 0;
  std::uint32_t rand_state = 1;
  std::vector<FromUserFile> from_files;
  int from_open = -1;  // index of the open file
  std::size_t from_pos = 0;
  SerialState serial;
  std::map<std::string, std::int32_t> claimed_counts;  // by call name, taken once
};

// The code of an injected fault for the named call (lock held), 0 when none.
std::int16_t call_fault(struct ServicesState& st, std::uint64_t elapsed, const char* name);
// The count injected for the named list read, taken (lock held); `count`
// itself when none is.
std::int32_t claimed_count(struct ServicesState& st, const char* name, std::int32_t count);

}  // namespace tovi

#pragma GCC visibility pop

#endif

// version_texts.cpp - the version text of the driver and the edition text of
// the screen data.
#include "base/version_texts.h"

#include "base/helpers.h"

namespace {

constexpr char kDriverVersion[] = "RK64-09.7";

// The copy edition_text returns.
char edition_copy[kQvEditionSize + 1];

}  // namespace

char QVEdition[kQvEditionSize] = {};

const char* GetDrvVersion() { return kDriverVersion; }

const char* edition_text() {
  // Another task writes the edition text: the copy ends within its 16 bytes.
  copy_text(edition_copy, sizeof edition_copy, QVEdition);
  return edition_copy;
}

void version_texts_reset() {
  QVEdition[0] = '\0';
  edition_copy[0] = '\0';
}

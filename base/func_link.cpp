// func_link.cpp - the rows of "FuncList.Dat".
#include "base/func_link.h"

#include "base/alloc.h"

FuncLinkRow* funclist_tbl = nullptr;
std::int16_t funclist_count = 0;

void func_link_reset() {
  free_and_clear(funclist_tbl);
  funclist_count = 0;
}

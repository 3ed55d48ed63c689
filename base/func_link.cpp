// func_link.cpp - the rows of "FuncList.Dat".
#include "base/func_link.h"

FuncLinkRow* funclist_tbl = nullptr;
std::int16_t funclist_count = 0;

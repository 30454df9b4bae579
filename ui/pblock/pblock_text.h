#pragma once
// The inic text form of parameter blocks. A block is a group named after it
// with the suffix "Def", one line per value that differs from its default:
// TAB, the value's key, a blank, the value ("%d", "%.5f" with all five
// decimals, or a text in double quotes). The writers and readers are
// pvalue_c::save_inic / load_inic, pblock_c::save_inic / load_inic and
// their pblocky_c forms.

#include "foundation/str.h"

// A value name as an inic key: ASCII letters lower-cased, and blanks, "-",
// ".", "/" and "\" turned into "_" ("Use water level" gives use_water_level).
str_c pblock_key(const char* name);

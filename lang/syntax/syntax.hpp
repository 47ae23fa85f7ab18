// The syntax tree of item definitions and the parse stream, in one include.
#pragma once

#include "lang/syntax/error.hpp"
#include "lang/syntax/item.hpp"
#include "lang/syntax/lit.hpp"
#include "lang/syntax/parse.hpp"
#include "lang/syntax/tree.hpp"
#include "lang/syntax/visit.hpp"

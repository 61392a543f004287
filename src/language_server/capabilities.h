#pragma once
#include "language_server/json_rpc.h"

namespace q7::language_server {

// The kinds of names that semantic tokens tell apart, in the legend's
// order, and their modifiers, as bits.
enum class SemanticKind { Function, Variable, Parameter, Constant };
enum SemanticModifier { kDeclaration = 1, kDefaultLibrary = 2 };

// The answer to initialize: what the server offers.
Json ServerCapabilities(const std::string& version);

}  // namespace q7::language_server

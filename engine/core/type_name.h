#pragma once
// Readable type names for log lines ("SessionManager", not a mangled symbol).
#include <string>
#include <typeinfo>

namespace engine {

// Demangled name without namespaces.
std::string ShortTypeName(const std::type_info& type);
template <typename T>
std::string TypeName() { return ShortTypeName(typeid(T)); }

} // namespace engine

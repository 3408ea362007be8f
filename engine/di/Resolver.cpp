/*
 * Holds the non-template support of resolving: the chain shared by nested resolutions, readable
 * type names and the error that prints both. The outermost ResolutionScope publishes its chain
 * through Active(), and inner ones borrow it.
 */
#include "engine/di/Resolver.h"

#include <cxxabi.h>

#include <cctype>
#include <cstdlib>

namespace engine::di::detail {
namespace {

Resolution*& Active() {
  static Resolution* active = nullptr;
  return active;
}

void ReplaceAll(std::string& s, std::string_view from, std::string_view to) {
  for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
    s.replace(at, from.size(), to);
}

}  // namespace

std::string ReadableName(const std::type_info& type) {
  int status = 0;
  char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string name = (status == 0 && demangled) ? demangled : type.name();
  std::free(demangled);
  // This must run before the loop below, which would strip the "std::" the pattern relies on.
  ReplaceAll(name, "std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> >", "string");
  ReplaceAll(name, "(anonymous namespace)::", "");
  // Drops every "qualifier::" whose qualifier is a plain identifier.
  for (std::size_t at = name.find("::"); at != std::string::npos; at = name.find("::", at)) {
    std::size_t start = at;
    while (start > 0 && (std::isalnum(static_cast<unsigned char>(name[start - 1])) || name[start - 1] == '_')) --start;
    // The qualifier ends in a symbol, as in "Outer<int>::Inner", so it stays. In
    // "std::vector<engine::Foo>" both qualifiers are identifiers, which leaves "vector<Foo>".
    if (start == at) {
      at += 2;
      continue;
    }
    name.erase(start, at + 2 - start);
    at = start;
  }
  return name;
}

// With an outer resolution running, own_ stays unused and Get() returns the outer chain.
ResolutionScope::ResolutionScope() : outer_(Active()) {
  if (!outer_) Active() = &own_;
}

// Only the scope that published its chain withdraws it, also when an exception unwinds. Otherwise
// the next resolution would join a dead one.
ResolutionScope::~ResolutionScope() {
  if (!outer_) Active() = nullptr;
}

void Fail(const Resolution& resolution, std::string_view last, std::string_view reason) {
  std::string message = "Cannot resolve ";
  bool first = true;
  auto append = [&](std::string_view name) {
    if (!first) message += " -> ";
    message += name;
    first = false;
  };
  for (const Frame& frame : resolution.chain) append(frame.name);
  if (!last.empty()) append(last);
  message += ": ";
  message += reason;
  throw ResolveError(message);
}

}  // namespace engine::di::detail

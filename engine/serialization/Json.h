#pragma once
// The JSON document type of the system and the error every failed read or write throws.
//
// Promise: Json keeps object members in insertion order, so what is written comes out
// in the order it was described.
#include <nlohmann/json.hpp>

#include <stdexcept>

namespace engine {

using Json = nlohmann::ordered_json;

// How deeply arrays and objects may nest in a document that is read: far above any
// real file, and low enough that every reader and writer that walks a document (or
// what was built from one) recursively stays well inside the stack. Data files build
// objects and items from their documents, and saves write those again with more
// nesting (lists become objects), so data files get the lower limit.
inline constexpr int kMaxJsonDepth = 1024;
inline constexpr int kMaxDataFileJsonDepth = 256;

// Which JSON objects carry "$type" when written (see Archive.h).
enum class TypeNames { Auto, All };

// A read or write that failed: malformed data, a refused "$type", a missing file. The
// message names the file and the field path where they are known.
class SerializationError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace engine

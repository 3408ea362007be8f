/*
 * Carries one position in a JSON tree, with its mode, context and parent link, so that an error
 * can name the file and field path. Reader or Writer makes a root, and Child and Element hang
 * nested archives under it. Readers note which members were asked for, and RejectUnknownMembers,
 * called last, fails on the first one left over.
 */
#include "engine/serialization/Archive.h"

#include <algorithm>

namespace engine {

std::string QuoteShort(std::string_view text, std::size_t limit) {
  if (text.size() <= limit) return std::string(text);
  // text[cut] is the first byte dropped, so cut steps back while that is a continuation byte: with
  // limit 4, a two-byte character at bytes 3 and 4 moves cut to 3 and is dropped whole.
  std::size_t cut = limit;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;  // whole UTF-8 characters
  return std::string(text.substr(0, cut)) + "... (" + std::to_string(text.size()) + " bytes)";
}

Archive Archive::Reader(const Json& node, SerializeContext& context, std::string pathPrefix) {
  // Readers never write through node_.
  return Archive(const_cast<Json*>(&node), true, &context, nullptr, {}, kNoIndex, std::move(pathPrefix));
}

Archive Archive::Writer(Json& node, SerializeContext& context, std::string pathPrefix) {
  return Archive(&node, false, &context, nullptr, {}, kNoIndex, std::move(pathPrefix));
}

// Lets the const overloads of Child and Element share one node pointer type; a writer is refused
// because it would write through a node passed as const.
Json* Archive::Writable(const Json& node) const {
  if (!reading_) throw std::logic_error("Archive: a writer needs a writable node");
  return const_cast<Json*>(&node);
}

Archive Archive::Child(Json& node, std::string_view name) const {
  return Archive(&node, reading_, context_, this, name, kNoIndex);
}
Archive Archive::Child(const Json& node, std::string_view name) const {
  return Archive(Writable(node), reading_, context_, this, name, kNoIndex);
}
Archive Archive::Element(Json& node, std::size_t index) const {
  return Archive(&node, reading_, context_, this, {}, index);
}
Archive Archive::Element(const Json& node, std::size_t index) const {
  return Archive(Writable(node), reading_, context_, this, {}, index);
}

const Json* Archive::Member(std::string_view name) {
  if (!node_->is_object()) return nullptr;
  std::size_t i = 0;
  for (const auto& [key, value] : node_->get_ref<const Json::object_t&>()) {
    if (key == name) {
      if (i < 64)
        seen_ |= std::uint64_t{1} << i;
      else {
        // Position 64 is slot 0, so position 70 grows the vector to 7 and sets slot 6.
        if (seenMore_.size() <= i - 64) seenMore_.resize(i - 63);
        seenMore_[i - 64] = true;
      }
      return &value;
    }
    ++i;
  }
  return nullptr;
}

void Archive::RejectUnknownMembers(std::initializer_list<std::string_view> alsoKnown) const {
  if (!node_->is_object()) return;
  std::size_t i = 0;
  for (const auto& [key, value] : node_->get_ref<const Json::object_t&>()) {
    bool seen = i < 64 ? (seen_ >> i) & 1 : (i - 64 < seenMore_.size() && seenMore_[i - 64]);
    ++i;
    if (seen || (!key.empty() && key[0] == '$')) continue;
    if (std::find(alsoKnown.begin(), alsoKnown.end(), key) != alsoKnown.end()) continue;
    Child(value, key).Fail("unknown member");
  }
}

Json& Archive::AddMember(std::string_view name) {
  // A fresh node is null and becomes an object here; any other non-object value is replaced.
  if (!node_->is_object()) *node_ = Json::object();
  return (*node_)[std::string(name)];
}

std::string Archive::Path() const {
  std::vector<const Archive*> chain;
  for (const Archive* a = this; a; a = a->parent_) chain.push_back(a);
  std::string out = chain.back()->prefix_;
  // The root is skipped because it contributes only its prefix; no dot goes before an index or at
  // the start.
  for (auto it = chain.rbegin() + 1; it != chain.rend(); ++it) {
    const Archive* a = *it;
    if (a->index_ != kNoIndex) {
      out += '[';
      out += std::to_string(a->index_);
      out += ']';
    } else {
      if (!out.empty()) out += '.';
      out += QuoteShort(a->name_, 60);  // map keys come from the file
    }
  }
  return out;
}

void Archive::Fail(std::string_view message) const {
  std::string text;
  if (!context_->file.empty()) text += context_->file + ": ";
  std::string path = Path();
  if (!path.empty()) text += path + ": ";
  text += QuoteShort(message, 1000);
  throw SerializationError(text);
}

}  // namespace engine

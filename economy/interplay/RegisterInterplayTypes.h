#pragma once

namespace economy {
// Registers the interplay framework, the item flight and the interaction zones (type
// names and injectors). Called by economy::RegisterTypes(); safe to call twice.
void RegisterInterplayTypes();
}  // namespace economy

#pragma once

namespace presentation {
// Type names and injectors of the quests.
void RegisterQuestsTypes();
}  // namespace presentation

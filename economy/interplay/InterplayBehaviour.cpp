/*
 * Writes the configured text to the log whichever object is met, and passes that text through the
 * archive.
 */
#include "economy/interplay/InterplayBehaviour.h"

#include "engine/core/Log.h"
#include "engine/serialization/Archive.h"

namespace economy {

void LogBehaviour::Interplay(IInterplayObject&) { engine::Log::Info(std::string_view(_logText)); }

void LogBehaviour::Serialize(engine::Archive& archive) {
  InterplayBehaviour::Serialize(archive);
  archive.Field("_logText", _logText);
}

}  // namespace economy

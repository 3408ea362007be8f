/*
 * Binds the event bus as a singleton: a Fire reaches only subscribers of the same instance.
 */
#include "fundamentals/services/EventsManagerInstaller.h"

#include "fundamentals/services/EventsManager.h"

namespace fundamentals {

void EventsManagerInstaller::Install(engine::di::ContainerBuilder& builder) {
  builder.RegisterEntryPoint<EventsManager>(engine::di::Lifetime::Singleton);
}

}  // namespace fundamentals

#pragma once

namespace presentation {

void RegisterTutorialTypes();

}  // namespace presentation

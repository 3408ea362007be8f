#pragma once

namespace presentation {

// The animation relays, the layout fitters and the typer, with their inspector methods.
void RegisterUiTypes();

}  // namespace presentation

#pragma once

namespace frame {
// Registers the asset pipeline's serializable and injectable classes (providers,
// installers). Called by RegisterTypes(); calling it again does nothing.
void RegisterAssetsTypes();
}  // namespace frame

/*
 * Declares the single call that registers the station classes by name.
 */
#pragma once

namespace gameplay {
void RegisterStationsTypes();
}

// The new text of registry.reg after one deletion: the old bytes with only
// the deleted entry's own lines taken out.
#ifndef MARLUN_HOSTED_REGISTRY_EDIT_H
#define MARLUN_HOSTED_REGISTRY_EDIT_H

#include <stdint.h>

#include <string>

#include "registry/registry_parse.h"

// Without every line that set the value since it last came into being.
std::string TextWithoutValue(const RegistryDocument& doc, uint32_t value);

// Without the key's own sections; the key must have no subkeys and not be a
// root. A parent that only those sections kept in being gets a header of its
// own in their place; a key that deleted subkeys' headers keep in being is
// deleted by a "[-KEY]" line at the end.
std::string TextWithoutKey(const RegistryDocument& doc, uint32_t key);

#endif

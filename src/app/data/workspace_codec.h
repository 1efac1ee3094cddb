#pragma once

#include "app/core/json.h"
#include "app/models/workspace.h"

// The snapshot map: the one JSON form of a whole workspace (format version 1, 24 keys), stored as the
// account's "snapshot" slot and sent to task windows.
namespace zidurez {

// Writes every key, each record through its own map form. Never fails.
Json encodeWorkspace(const Workspace &workspace);
// The map's text, jsonText(encodeWorkspace(workspace)), written record by record: no map of the
// whole workspace is built, nor freed.
QByteArray encodeWorkspaceText(const Workspace &workspace);
// Reads a snapshot map into a new workspace, or throws FormatError as a whole ("Versión de caché
// inválida" for a version other than 1; "Caché con anidamiento excesivo" for a map nested deeper
// than kJsonMaxDepth; a type error or a record reader's error otherwise).
Workspace decodeWorkspace(const Json &map);

} // namespace zidurez

// Commands the browser dispatches to but that are built elsewhere: exports,
// imports, the music player, the texture directory and the
// PNames editor. Until they arrive, pending_commands.cpp holds empty bodies
// so that the key table is complete; each command replaces its body there.
#pragma once

#include <cstdint>

namespace zeb {

// The texture resource the texture directory shows (at most 8 characters).
extern char TextureLumpName[9];

void ExportRaw();
void ExportImage();
void ExportSound();
void ExportToPwad();
void ImportRawToIwad();
void ImportRawToPwad();
// F7, F8, F9 (key codes 65 to 67).
void RunImportKey(int key);
// Runs command once for every marked entry with that entry under the cursor.
void RunForMarked(void (*command)());
// 1 when a PWAD name was accepted, -1 when cancelled.
int16_t AskOnePwadName();

void PlayMusic();
void OpenTextureDirectory();
void EditPNames();

}  // namespace zeb

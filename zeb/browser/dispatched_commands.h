// Commands the browser dispatches to that live with their own subsystems:
// exports, imports, the music transfer and player, the texture directory and
// the PNames editor.
#pragma once

#include <cstdint>

#include "zeb/music/music.h"

namespace zeb {

// The texture resource the texture directory shows (at most 8 characters).
extern char TextureLumpName[9];

void ExportRaw();
void ExportImage();
void ExportSound();
// F3 on a PC speaker sound: a WAV of what the speaker plays.
void ExportSpeakerSound();
// F3 on a palette lump (palette `shown`) or a colour-map lump (all maps).
void ExportColourTable(int shown);
void ExportToPwad();
void ImportRawToIwad();
void ImportRawToPwad();
// F7, F8, F9 (key codes 65 to 67).
void RunImportKey(int key);
// The import of that key which fits the current resource's kind.
void ImportByKind(int key);
// Runs command once for every marked entry with that entry under the cursor.
void RunForMarked(void (*command)());
// 1 when a PWAD name was accepted, -1 when cancelled.
int16_t AskOnePwadName();

// F3 on a music resource: a standard MIDI file, or under a ".MUS" name a
// MUS resource (transfer/music_transfer.h).
void ExportMusic();
// F7, F8 or F9 (65 to 67) on a music resource: a MIDI or MUS file in, stored
// in the format of the resource it replaces.
void ImportMusic(int key);

void OpenTextureDirectory();
void EditPNames();

}  // namespace zeb

#pragma once
// Where the frame buffer's and the tonemapping's file dialogs open. Each
// kind of dialog (a file type's registry section, which remembers the
// folders chosen in it) opens in the scene's folder, where the scene's
// outputs are, until the user chooses a file in it while a scene of that
// folder is open; from then on where the user last was: the folder the
// kind remembers last. A scene opened from another folder starts again in
// its own, and so does a new session. The window thread's.

#include <map>
#include <string>

#include "foundation/str.h"

class lx_dialog_start_c {
public:
    // The folder a dialog of the section opens in for the scene file (a
    // path, "" without a scene); empty: the newest the section remembers.
    str_c folder(const char* section, const char* document_path) const;
    // A file was chosen in a dialog of the section for that scene file.
    void chosen(const char* section, const char* document_path);

private:
    // By section: the scene's folder when a file was last chosen there.
    std::map<std::string, std::string> chosen_with;
};

// prog_folders.h - the program-folder browser behind "progpdf".
#ifndef QV_DATAFUNC_PROG_FOLDERS_H
#define QV_DATAFUNC_PROG_FOLDERS_H

// Browser index that releases every list and the session itself.
constexpr int kProgPdfAll = 0x4000;

// Releases the lists kept for a browser index (kProgPdfAll: all of them and
// the session); nothing without a session.
void progpdf_free(int index);
// Power-on state: no session (progpdf_free of every list).
void progpdf_reset();

#endif

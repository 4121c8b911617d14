#include "registers/temporary_register.h"

// Minimal form: the database files are not written yet; reports that nothing was written.
template <>
bool TChessboardRegister<bool>::WriteDatabaseFile() {
    return false;
}

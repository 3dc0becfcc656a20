// The files a run converts: inputs named on the command line, and the icon and pointer files
// (and programs, unless left out) found in the directories among them.
#ifndef TARVELO_TOOLS_EXPORT_INPUTS_H
#define TARVELO_TOOLS_EXPORT_INPUTS_H

#include <string>
#include <vector>

struct ExportJob {
    std::string path;     // what is opened, and the "file" of the JSON
    std::string outName;  // the output directory under OUTDIR, "/"-separated; "" is OUTDIR itself
    std::string error;    // why it cannot be converted before it is read (a directory not listed)
};

// One job per file named and per file found, in the order given, each directory's entries sorted
// by name. A lone file named keeps its images in OUTDIR itself (fSingle).
std::vector<ExportJob> CollectJobs(const std::vector<std::string>& inputs, bool fPrograms, bool* pfSingle);

// TRUE for the names that directories are searched for: .ico, .ptr and .cur in any letter case,
// and with fPrograms .exe, .dll and .drv.
bool IsSearchedName(const std::string& name, bool fPrograms);

#endif

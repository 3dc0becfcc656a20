// The conversion of one file: read, decode, write its PNG files (unless listing), describe them.
#ifndef TARVELO_TOOLS_EXPORT_EXPORT_FILE_H
#define TARVELO_TOOLS_EXPORT_EXPORT_FILE_H

#include <cstddef>
#include <string>

#include "command_line.h"
#include "inputs.h"
#include "output_tree.h"

struct ExportResult {
    std::string json;   // one line without its newline: the file, its format and its images
    std::string error;  // empty when every image was written; else words that follow the name
    size_t cImages = 0;
    size_t cSkipped = 0;  // elements or entries walked over and not shown
};

// Safe to run for different jobs on several threads at once, each thread with its own parent.
ExportResult ExportFile(const ExportJob& job, const ExportOptions& options, const OutputTree& tree,
                        ParentDirectory& parent);

#endif

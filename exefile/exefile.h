// The icon and pointer resources of program files: OS/2 LX and NE, Windows NE and PE executables
// and DLLs. A program is a container, not an icon format: the reader walks its tables, lists the
// resources that are icons or pointers and gives each as the icon file it is (an OS/2 resource as
// it lies, a Windows group rebuilt as the .ico or .cur file it was made from), for the decoder to
// read. It reads only the tables and the resources asked for, through a source that can be a file
// read piece by piece, so that a large program costs what its icons cost.
#ifndef TARVELO_EXEFILE_H
#define TARVELO_EXEFILE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "os2.h"

// At most this many resources of a program are looked at.
#define MAX_EXERESOURCES 4096

// A resource, or a rebuilt group, larger than this is not read: no icon comes near it.
#define CB_MAXEXERESOURCE (16u << 20)

// What all the resources read from one listing may produce together; those read after it is
// spent are refused, so that a table pointing many resources at the same large range stays cheap.
#define CB_MAXEXEREAD (256u << 20)

// Where a program's bytes come from. The reader checks every offset and length against Size()
// before it asks; a source only reads.
class ExeSource {
public:
    virtual ~ExeSource() = default;
    virtual uint64_t Size() const = 0;
    // Reads cb bytes at off into pb; false when they cannot all be read.
    virtual bool Read(uint64_t off, uint8_t* pb, size_t cb) = 0;
};

// Bytes in memory that the caller keeps while the source is used.
class ExeMemorySource : public ExeSource {
public:
    ExeMemorySource(const uint8_t* pb, size_t cb) : pb_(pb), cb_(pb ? cb : 0) {}
    uint64_t Size() const override { return cb_; }
    bool Read(uint64_t off, uint8_t* pb, size_t cb) override;

private:
    const uint8_t* pb_;
    size_t cb_;
};

// A file opened for reading through the file services, read where the reader asks. When it
// cannot be opened (or is over 4 GiB), Opened() is false, Size() 0 and every read fails.
class ExeFileSource : public ExeSource {
public:
    explicit ExeFileSource(PCSZ pszFileName);
    ~ExeFileSource() override;
    ExeFileSource(const ExeFileSource&) = delete;
    ExeFileSource& operator=(const ExeFileSource&) = delete;
    bool Opened() const { return hf_ != NULLHANDLE; }
    uint64_t Size() const override { return cb_; }
    bool Read(uint64_t off, uint8_t* pb, size_t cb) override;

private:
    HFILE hf_ = NULLHANDLE;
    uint64_t cb_ = 0;
};

typedef enum _EXEFORMAT {
    EXEFORMAT_NONE,  // not a program this reader knows
    EXEFORMAT_LX,    // OS/2 2.x and later
    EXEFORMAT_NE,    // OS/2 1.x or Windows 3.x
    EXEFORMAT_PE     // Windows, 32 or 64 bits
} EXEFORMAT;

typedef enum _EXESYSTEM { EXESYSTEM_OS2, EXESYSTEM_WINDOWS } EXESYSTEM;

typedef enum _EXERESOURCEKIND {
    EXERES_POINTER,     // an OS/2 RT_POINTER resource: an OS/2 icon or pointer file as it lies
    EXERES_ICONGROUP,   // a Windows RT_GROUP_ICON with its RT_ICON images, as an .ico file
    EXERES_CURSORGROUP  // a Windows RT_GROUP_CURSOR with its RT_CURSOR images, as a .cur file
} EXERESOURCEKIND;

// Where a resource's bytes lie, for the reader: an offset into an LX object, a place in the file
// (NE, PE), or an NE segment that may be iterated.
struct ExeExtent {
    uint32_t iObject = 0;    // LX: the object, counted from 1; 0: off is a file offset
    uint64_t off = 0;        // within the object, or in the file
    uint64_t cb = 0;         // its size (expanded, for an iterated segment)
    uint64_t cbStored = 0;   // an iterated NE segment: the bytes its records take in the file
    bool fIterated = false;  // an iterated NE segment
};

// One icon or pointer resource. A listing keeps them in the order of the program's resource table;
// in a Windows program the icon groups come first, then the cursor groups.
struct ExeResource {
    EXERESOURCEKIND kind = EXERES_POINTER;
    ULONG id = 0;        // its number, when name is empty
    std::string name;    // its name string, in UTF-8 (Windows NE and PE resources may have one)
    ULONG language = 0;  // PE: the language of its directory entry; 0 elsewhere
    ExeExtent extent;    // the resource itself (for a group, its directory)
};

// A resource the listing found and cannot read, or a run of resources it does not look at, with
// the reason.
struct ExeSkipped {
    std::string type;    // "pointer", "bitmap", "icon group", "cursor group"; a PE run's also
                         // "icon" or "cursor"; "" for a run of resources of every type
    ULONG id = 0;        // its number, when name is empty
    std::string name;    // its name string, in UTF-8
    BOOL fRun = FALSE;   // every resource of the type past a point, or in a directory not read
    std::string reason;  // "page 25 has an unknown kind (13878)"; a run's follows "resources"
};

typedef enum _EXESTATUS {
    EXE_OK,          // a program whose tables could be read (it may hold no icon)
    EXE_NOTPROGRAM,  // not a program: no LX, NE or PE header
    EXE_DAMAGED      // a program whose tables cannot be read; reason says why
} EXESTATUS;

// A Windows icon or cursor image (RT_ICON, RT_CURSOR) that the groups refer to.
struct ExeGroupImage {
    ULONG type = 0;  // 3 icon, 1 cursor
    ULONG id = 0;
    ULONG language = 0;
    ExeExtent extent;
};

// What ListExeResources found.
struct ExeListing {
    EXESTATUS status = EXE_NOTPROGRAM;
    EXEFORMAT format = EXEFORMAT_NONE;
    EXESYSTEM system = EXESYSTEM_OS2;
    bool f64Bit = false;  // PE32+
    std::vector<ExeResource> resources;
    ULONG cBitmaps = 0;               // RT_BITMAP resources, counted and not shown
    std::vector<ExeSkipped> skipped;  // in the order they were met
    std::string reason;               // EXE_DAMAGED: why, e.g. "section table: 120 bytes at ..."
    // For the reader.
    std::vector<ExeGroupImage> groupImages;
    uint32_t cbPage = 0;      // LX: page size
    uint32_t cPageShift = 0;  // LX: page offset shift
    uint64_t offPageTable = 0;
    uint64_t offDataPages = 0;
    uint64_t cPages = 0;
    uint64_t offObjectTable = 0;
    uint32_t cObjects = 0;
    uint64_t cbRead = 0;  // what ReadExeResource produced so far, at most CB_MAXEXEREAD
};

// Reads the program's headers and resource tables. Every status fills the listing.
void ListExeResources(ExeSource& src, ExeListing& listing);

// The icon file of resource i of the listing in bytes: TRUE, or FALSE with the reason in words
// that follow the resource's name ("page 3: a copy reaches before the page start").
BOOL ReadExeResource(ExeSource& src, ExeListing& listing, size_t i, std::vector<uint8_t>& bytes, std::string& reason);

// "LX", "NE" or "PE"; "" for EXEFORMAT_NONE.
PCSZ ExeFormatName(EXEFORMAT format);

// "pointer", "icon" or "cursor": the word that names the resource's type in paths and lists.
PCSZ ExeResourceTypeName(EXERESOURCEKIND kind);
// "pointer", "icon group" or "cursor group": what the resource is, in descriptions.
PCSZ ExeResourceKindName(EXERESOURCEKIND kind);

// Its id or name string: "102", "RESOURC2".
std::string ExeResourceIdText(const ExeResource& resource);

// TRUE when the file name ends in ".exe", ".dll" or ".drv" in any ASCII letter case.
BOOL IsExeFileName(PCSZ pszName);

// The resource a program's thumbnail shows, as the system shows the program: OS/2, the icon with
// id 1, else the lowest id; Windows, the first icon group, else the first group. -1 when none.
long ChooseExeIconResource(const ExeListing& listing);

// The page decoders. Each expands the cbData bytes of one page as stored into cbPage bytes at
// pbPage, zero-filling what the data leaves short. NULL when it went well; else the reason, and
// pbPage is not all written.
//
// Iterated (EXEPACK 1, and NE iterated segments): records of a 16-bit count, a 16-bit length and
// that many bytes, written count times.
PCSZ ExpandIteratedPage(const uint8_t* pbData, size_t cbData, uint8_t* pbPage, size_t cbPage);
// Compressed (EXEPACK 2): literals, runs and copies of what the page already holds.
PCSZ ExpandCompressedPage(const uint8_t* pbData, size_t cbData, uint8_t* pbPage, size_t cbPage);

#endif

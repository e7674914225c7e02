// kvprint: the application, graphics engine and spooler in one. It installs a
// printer for a model in a sandbox, loads the rendering driver, plays a job
// file of drawing commands through the driver's function table and writes
// what the spooler received. Shared declarations of its files.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "lib/devmode.h"
#include "platform/nt/engine_job.h"
#include "platform/nt/files.h"

#define KVPRINT_EXIT_OK 0
#define KVPRINT_EXIT_DRIVER 1  // the driver refused or failed the job
#define KVPRINT_EXIT_USAGE 2   // bad command line or job file

#define KVPRINT_DEFAULT_MODEL u"Korvanta Plotter"
#define KVPRINT_DRIVER_FILE KV_DRIVER_VERSION_DIRECTORY u"\\KVRD.DLL"  // as installed in the sandbox
#define KVPRINT_DATA_FILE KV_DRIVER_VERSION_DIRECTORY u"\\KVRD.PPD"
#define KVPRINT_UI_FILE KV_DRIVER_VERSION_DIRECTORY u"\\KVRDUI.DLL"
#define KVPRINT_COORD_MAX 0x07FFFFFF  // largest coordinate that fits 28.4 fixed point
#define KVPRINT_PASSTHROUGH_MAX 0xFFFF
#define KVPRINT_QUOTE_MAX 40  // characters of a bad word quoted in a message
#define KVPRINT_NEAREST_NAMES 5
#define KVPRINT_STYLE_MAX KVENG_STYLE_MAX   // entries of a custom dash array
#define KVPRINT_PATTERN_SIZE 8              // pattern brushes are 8 x 8 dots, one byte a row
#define KVPRINT_PBM_MAX_BYTES 65536         // largest pattern file read
#define KVPRINT_INSTALL_MAX_BYTES 67108864  // largest data file --install copies
#define KVPRINT_IMAGE_MAX_BYTES 67108864    // largest image file the image command reads
#define KVPRINT_IMAGE_MAX_SIDE 65536        // widest and highest image (the engine's bitmap limit)

// ---- job file ----
enum JobOp {
    OP_PAGE,
    OP_PEN,
    OP_STYLE,
    OP_STYLE_CUSTOM,
    OP_BRUSH_NONE,
    OP_BRUSH_SOLID,
    OP_BRUSH_HATCH,
    OP_BRUSH_PATTERN,
    OP_MOVE,
    OP_LINE,
    OP_BEZIER,
    OP_CLOSE,
    OP_STROKE,
    OP_FILL,
    OP_STROKEFILL,
    OP_RECT,
    OP_BLIT,
    OP_CLIP_RECT,
    OP_CLIP_NONE,
    OP_COPIES,
    OP_PASSTHROUGH,
    OP_IMAGE,
    OP_FONT,
    OP_TEXT
};

// An image of the image command as bitmap rows: BMF_1BPP (1 = black),
// BMF_8BPP (grey levels) or BMF_24BPP (blue, green, red), top row first,
// rows padded to whole 32-bit words.
struct KVPRINT_IMAGE {
    ULONG format = 0;
    long cx = 0, cy = 0;
    std::string rows;
};

#define KVPRINT_PATH_POINTS_MAX 16777216  // points of one path, from its first move to its stroke or fill
#define KVPRINT_COMMAND_MAX 1048576       // bytes of a command line other than line (a comment not counted)

struct JobCommand {
    JobOp op;
    int line;                // line number in the job file (line: of the first of the lines it holds)
    std::vector<long> args;  // numbers in the order written (line: none); blit: the rectangle, then the ROP4
    // line: the points in 28.4 fixed point, in blocks filled one after the other;
    // the lines that follow one another in a figure are held by one command
    std::vector<std::vector<POINTFIX>> points;
    BOOL winding;         // fill and strokefill
    std::string bytes;    // passthrough; brush pattern: the 8 pattern rows, top first, leftmost dot in bit 7
    KVPRINT_IMAGE image;  // image: the picture and, when bMask, its one-bit mask
    KVPRINT_IMAGE mask;
    BOOL bMask = FALSE;
    std::u16string text;  // text: the string; font: the face name (empty: the engine's own)
};

// Reads a job file; on an error writes "FILE:LINE: expected ..." to err and returns FALSE.
BOOL ReadJobFile(const char* path, std::vector<JobCommand>* pcmds, std::string* err);

// Parses a font or text line (font: kind, character set, italic, bold in args, the face in text;
// text: X, Y, size, angle in args, the string in text); FALSE with what was expected.
BOOL ParseTextCommand(const std::string& line, JobCommand* pcmd, std::string* pexpected);

// Reads an 8 x 8 one-bit PBM (P4 binary or P1 plain) into its rows, top
// first, leftmost dot in bit 7, 1 = a set (black) dot; FALSE with what is
// wrong with the file in why.
BOOL ReadPatternPbm(const std::string& path, BYTE rows[KVPRINT_PATTERN_SIZE], std::string* why);

// Reads a binary PNM image (P4, P5 or P6, at most KVPRINT_IMAGE_MAX_BYTES)
// into bitmap rows; FALSE with what is wrong with the file in why.
BOOL ReadImagePnm(const std::string& path, KVPRINT_IMAGE* pimg, std::string* why);

// ---- models ----
// Number of models and the name of one, in model-list order.
int ModelCount();
std::u16string ModelNameAt(int i);
// The row of a model name (case-insensitive), or -1.
int FindModel(const std::u16string& name);
// The nearest model names to a name, nearest first.
std::vector<std::u16string> NearestModels(const std::u16string& name, int count);
std::string Narrow(const std::u16string& s);
std::u16string Widen(const std::string& s);

// ---- settings of the caller's record ----
// TRUE when a --set FIELD=VALUE names a private field of the record.
BOOL IsPrivateSetting(const std::string& assignment);
// Applies one --set FIELD=VALUE to the record (public fields to its public
// part); FALSE with a message.
BOOL ApplySetting(DRIVERDEVMODE* pdm, const std::string& assignment, std::string* err);
// The caller's record: the public part alone, or, when a private field is
// set, the model's default record with its whole private part; FALSE with a
// message.
BOOL BuildCallerRecord(const std::u16string& model, const std::vector<std::string>& sets, DRIVERDEVMODE* pdm,
                       std::string* err);

// ---- what a user chooses from ----
// One form of a model: its paper code and name.
struct PaperForm {
    int code;
    std::string name;
};
// The model's default record, made by the library; FALSE for an unknown model.
BOOL ModelDefaultRecord(const std::u16string& model, DRIVERDEVMODE* pdm);
// Prints one model a line: name, family, command form, default output, pens or cutter (tab-separated).
int ListModels();
// The forms of a model's paper class, in the library's order.
std::vector<PaperForm> ModelForms(const std::u16string& model);
// Prints the forms of a model, code and name a line.
int ListPapers(const std::u16string& model);
// The form name a typed paper name stands for: the whole name, or words that name
// exactly one form of the model; FALSE with the candidates (or none) in err.
BOOL ResolvePaperName(const std::u16string& model, const std::string& typed, std::string* pform, std::string* err);
// Warns on standard error of each --set value the driver's merge will not keep, with what it uses instead.
void WarnSettings(const std::u16string& model, const DRIVERDEVMODE& caller);

// ---- printer and driver ----
// Makes the sandbox and installs the printer for the model through the
// interface driver (the option's, else as UiDriverPath finds it), which stays
// loaded until RemoveSandbox; FALSE with a message.
BOOL InstallPrinter(const std::u16string& model, HANDLE* phPrinter, std::string* err, const char* uiDriver = nullptr);
// The interface driver the installation loaded, or null.
HMODULE InstalledUiModule();
// Copies a host file into the printer-driver directory of the sandbox under
// its own name, as the driver package installs its data files; FALSE with a message.
BOOL InstallDataFile(const char* hostPath, std::string* err);
// Frees the interface driver, ends the process for the modules and removes the sandbox.
void RemoveSandbox();
// The path of the driver: the option, else KVRD_MODULE, else beside the build's tools folder.
std::string DriverPath(const char* option);
// The path of the interface driver: the option, else KVRDUI_MODULE, else in the build's ui folder.
std::string UiDriverPath(const char* option);

// ---- the interface driver's calls ----
// The full record the interface driver gives out for the printer
// (DrvDocumentProperties with DM_COPY), from pIn or none; FALSE with a message.
BOOL UiDocumentRecord(HANDLE hPrinter, const std::u16string& model, const DEVMODEW* pIn, DRIVERDEVMODE* pOut,
                      std::string* err);
// Prints a line per capability query (DC_FIELDS to DC_COPIES) for the record or
// none; the exit status.
int PrintCapabilities(HANDLE hPrinter, const std::u16string& model, DEVMODEW* pdm);
// Reads a host setting file into the record through the sandbox; FALSE with
// the file name and the reader's text.
BOOL LoadSettingsHostFile(const char* hostPath, DRIVERDEVMODE* pdm, std::string* err);
// Writes the record's setting file in the sandbox and copies it to the host; FALSE with a message.
BOOL SaveSettingsHostFile(const DRIVERDEVMODE* pdm, const char* hostPath, std::string* err);

// ---- playing the job ----
// Plays the commands on an enabled device with an open document; FALSE with
// the failing entry and last error in err.
BOOL PlayJob(KVENG_DEVICE* pdev, const std::vector<JobCommand>& cmds, std::string* err);

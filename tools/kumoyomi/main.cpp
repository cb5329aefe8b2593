// kumoyomi: the developers' tool. It uses the saver's own code to show what the saver
// would read, draw and do.
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/kumoyomi/commands.h"

namespace {

// Picks one developer subcommand by the first word of the command line and hands it the words that
// follow. The usage text below is both the reference for those words and the answer to a bare or
// help call. Each handler parses its own words and does its own output, and the number it returns
// becomes the exit status of the process. No state is kept here between the choice and the
// handler. A new subcommand needs a declaration in commands.h, an entry in this text and a line in
// the chain of comparisons in main.
constexpr char kHelp[] =
    "usage: kumoyomi COMMAND [ARGS]\n"
    "\n"
    "  qda list ARCHIVE                   entries of an asset archive: name, packed and unpacked size\n"
    "  qda extract ARCHIVE NAME [-o FILE] one entry's bytes (to standard output without -o)\n"
    "  qda pack OUT [--stored] FILE...    an archive of the files, byte-pair compressed unless --stored\n"
    "  idioms [FILE]                      the catalogue as the show loads it: number, idiom, reading,\n"
    "                                     meaning, tab-separated UTF-8; FILE is a user idiom file\n"
    "                                     (code page 932), its valid entries numbered from 170;\n"
    "                                     exit 1 when FILE cannot be read\n"
    "  settings [FILE]                    every key of settei.ini as each reader sees it (without\n"
    "                                     FILE: as they see no file), tab-separated UTF-8 lines:\n"
    "                                     'file PATH present|missing|unreadable', then per key\n"
    "                                     'SECTION KEY TYPE STORED DIALOG SHOW' (STORED the text in\n"
    "                                     the file, DIALOG what the dialog opens with, SHOW what the\n"
    "                                     show goes by; '-' none or not read; strings in quotes),\n"
    "                                     last 'password none|pbkdf2|safe|legacy CHRCOUNT'; salt,\n"
    "                                     hash, derived key and password characters are never shown\n"
    "  password set FILE PASSWORD         store an exit password the way the dialog does (1 or more\n"
    "                                     of ASCII 33-126 except '*'): PBKDF2-HMAC-SHA256 with a count\n"
    "                                     timed on this machine; creates FILE; prints 'stored LENGTH';\n"
    "                                     [PassWord] Use is left as it is\n"
    "  password verify FILE CANDIDATE     prints 'match' and exits 0 when CANDIDATE is the password\n"
    "                                     in force, else 'no match' and exits 1\n"
    "  simulate --seed N --frames N [--settings FILE] [--idioms FILE] [--data DIR | --standin]\n"
    "           [--draw FRAMES] [--trace-frames] [--check] [--quiet]\n"
    "                                     a headless run of the show on a fake clock (25 ms a frame)\n"
    "                                     with seed N (default 1), one line per event:\n"
    "                                       <ms> face <name>          (the face the texts are drawn with)\n"
    "                                       <ms> deal 0=<n>:<idiom> 1=<n>:<idiom> 2=<n>:<idiom> balls=<12 chars>\n"
    "                                       <ms> catch ball=<i> char=<c> row=<r> col=<c>\n"
    "                                       <ms> complete row=<r>\n"
    "                                       <ms> gameover\n"
    "                                       <ms> clock on|off\n"
    "                                       <ms> hands <hh>:<mm>:<ss>\n"
    "                                       <ms> close key|char|mouse|password\n"
    "                                       <ms> hint password        (a key did not end the show: the\n"
    "                                                                  password hint shows)\n"
    "                                       <ms> music <path>         (in the real show's KUMOYOMI_TRACE:\n"
    "                                       <ms> music-error <path>    a piece starts / cannot be opened)\n"
    "                                       <ms> frame <n>           (with --trace-frames)\n"
    "                                     <ms> counts from the end of start-up, <n> idiom numbers;\n"
    "                                     --draw 0,100: the sprites of those frames (0 = first) in\n"
    "                                     queue order: 'draw <frame> <texture> <x> <y> <w> <h> <AARRGGBB>',\n"
    "                                     textures background, shark, ball0-3, char0-11, explosion,\n"
    "                                     meaning0-8, meaningpanel0-8, reading0-2, readingpanel0-2, bgm,\n"
    "                                     bgmpanel, hint, hintpanel, point1, point2, number0-11, clock,\n"
    "                                     passwordhint, passwordhintpanel;\n"
    "                                     FILEs stand for settei.ini and 追加問題.txt; DIR holds data.qda,\n"
    "                                     hit.wav and seikai.wav (default: build/win64/dist/KumoyomiSaverData\n"
    "                                     beside this tool's build), --standin uses made-up pictures;\n"
    "                                     --check ends with a 'check ... result=ok|FAILED' line (exit 1\n"
    "                                     on FAILED): games end, flights land, balls stay in the pool;\n"
    "                                     --quiet leaves the event lines out;\n"
    "                                     a fatal start-up prints 'fatal <log line>' (exit 1)\n";

}  // namespace

// Returns 2 when no known subcommand was named, 0 for a requested help text, and otherwise
// whatever the handler returned, so a status such as the 1 documented for password verify reaches
// the calling script unchanged.
int main(int argc, char** argv) {
  using namespace kumoyomi::tool;
  // The count is tested first, since argv[1] is a null pointer when the tool is run without words
  // and strcmp must not see it. Only the first word is looked at: in "kumoyomi qda --help" the
  // option goes to QdaCommand as an ordinary argument.
  if (argc < 2 || !std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h")) {
    // Help that was asked for goes to standard output, where it can be piped to a pager; a call
    // without words is a usage error and keeps standard output empty. fputs takes the text
    // literally, so a percent sign in it needs no doubling.
    std::fputs(kHelp, argc < 2 ? stderr : stdout);
    return argc < 2 ? 2 : 0;
  }
  // A std::string, so that the comparisons below compare characters; with the bare char pointer,
  // == would compare addresses.
  const std::string command = argv[1];
  // Skips the program name and the subcommand. For "kumoyomi qda list a.qda" argc is 4 and args
  // holds "list" and "a.qda"; with the subcommand alone argc is 2, both pointers are equal and
  // args is empty, so a handler has to check the size before it reads args[0].
  const Args args(argv + 2, argv + argc);
  // Names must match whole and in case: "QDA" or "qd" falls through to the error at the end.
  if (command == "qda") return QdaCommand(args);
  if (command == "idioms") return IdiomsCommand(args);
  if (command == "settings") return SettingsCommand(args);
  if (command == "password") return PasswordCommand(args);
  if (command == "simulate") return SimulateCommand(args);
  // Reached only when no name matched. The message goes to standard error, so a script that reads
  // the tool's output does not take it for data.
  std::fprintf(stderr, "kumoyomi: unknown command '%s' (see kumoyomi --help)\n", command.c_str());
  return 2;
}

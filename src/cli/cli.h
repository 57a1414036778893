// Shared pieces of qobrista-cli: the pop-up handler that answers from the command line, the
// editor's start-up without windows, loading and saving through the editor's own Load and Save,
// output to a file or standard output, and option parsing.
#pragma once

#include "platform/options/options.h"

#include <QByteArray>
#include <QImage>

#include <string>

// Exit statuses: 1 when the work failed, 2 when the command line could not be read.
constexpr int EXIT_FAIL = 1;
constexpr int EXIT_USAGE = 2;

// Every line on standard error is "qobrista-cli: COMMAND: ...", COMMAND the sub-command that runs;
// main names it before the sub-command starts.
void Cli_Set_Command(const std::string& name);
const std::string& Cli_Command();
// An error, one line: "qobrista-cli: COMMAND: WHAT: REASON" (WHAT the file, option or thing that
// failed, REASON why: a pop-up's title and text, the system's reason).
void Cli_Error(const std::string& what, const std::string& reason);
// The same with "WHAT: REASON" put together already.
void Cli_Error(const std::string& whatAndReason);
// A note on a line of its own, "qobrista-cli: COMMAND: text" (a question and its answer, a note of
// the link), printed even with -q.
void Cli_Note(const std::string& text);
// "qobrista-cli: COMMAND: warning: text": something the work left out or could not do as asked,
// which did not make it fail. Not printed with -q.
void Cli_Warn(const std::string& text);
// -q/--quiet: no progress, summary or warnings; errors and notes still go to standard error.
bool Cli_Quiet();
// A progress line (no newline yet) is on standard error, or has been ended; Cli_End_Line ends it.
void Cli_Line_Open(bool open);
void Cli_End_Line();

// Starts the editor headless: offscreen platform, every panel hidden, pop-ups answered by the
// CLI's handler. false (and a message) when the panels cannot be loaded.
bool Cli_Start();

// Pop-up messages and questions seen so far; every one is printed on standard error as it comes.
int Cli_Message_Count();
int Cli_Confirm_Count();
// While on, pop-up messages are counted but not printed: the caller's own line says what they said.
void Cli_Silence_Messages(bool on);
// Decides the answer to each question from now on (true: yes); null answers no, as by default.
void Cli_Set_Confirm_Answer(bool (*answer)(const std::string& title, const std::string& text));

// File names here are the command line's bytes (not necessarily UTF-8), opened with POSIX calls.

// Loads a project file through Load; "-" reads it from standard input, and a pipe or a device
// named as the file is read the same way. false when the file cannot be read or the editor
// reported an error (its own message is on standard error by then).
bool Cli_Load(const std::string& path);
// "131,069": counts in messages read at a glance.
std::string Cli_Grouped(long long n);
// Cli_Load of path, its messages naming the file as shown.
bool Cli_Load_As(const std::string& path, const std::string& shown);
// Reads a whole project from standard input (a pipe or a file, never a terminal) and loads it.
bool Cli_Load_Stdin();
// Reads a whole project from the pipe or device at path and loads it.
bool Cli_Load_Stream(const std::string& path);
// Loads the bytes of a project through Load (by way of a temporary file), its messages naming
// the input as shown.
bool Cli_Load_Bytes(const QByteArray& bytes, const std::string& shown);
// Saves the animation through Save into path, or to standard output for "-".
bool Cli_Save(const std::string& path);

// Writes bytes to path, or to standard output for "-".
bool Cli_Write(const std::string& path, const QByteArray& bytes);
// Reads the whole file at path; false when it cannot be read.
bool Cli_Read(const std::string& path, QByteArray& bytes);
// Reads a whole file, or standard input for "-", up to limit bytes; false after a message.
bool Cli_Read_Input(const std::string& path, long long limit, QByteArray& bytes);
bool Cli_Read_Stdin(long long limit, QByteArray& bytes);

// A sub-command's command line: its options (by long name, "--output"), flags and the other
// arguments in order, all as argv bytes.
using Cli_Args = Parsed_Options;
// Reads a sub-command's command line, argv[0] being the sub-command's name, against its table of
// options, to which -q/--quiet is added when the table lacks it. Returns -1 to go on, otherwise the
// exit status: 0 after printing the help for --help or the version for --version, EXIT_USAGE after
// printing the problem on one line of standard error (unknown option, missing or empty value, an
// option given twice, wrong argument count).
int Cli_Parse(int argc, char** argv, const Options_Spec& spec, Cli_Args& args);
// An integer option within [low, high], plain decimal; prints the problem and returns false
// otherwise (a usage error).
bool Cli_Int(const Cli_Args& args, const std::string& option, int low, int high, int fallback, int& value);
// --module K of the chain, counted from 1 as on the Program buttons: module is K - 1 (the editor's
// own numbering), or fallback when the option is absent. 0 and numbers above 8 are usage errors.
bool Cli_Module(const Cli_Args& args, int fallback, int& module);
// "module 3 is not in this file's chain of 2" when module (0-based) lies beyond the loaded chain.
bool Cli_Module_In_Chain(const std::string& shown, int module);
// A decimal factor above 0 up to high ("2", "2.5", "0.75"); a usage error otherwise.
bool Cli_Factor(const Cli_Args& args, const std::string& option, double high, double fallback, double& value);

// Whether the input may be read: "-" not from a terminal (nobody means to type a project or a
// picture). false after a message (a usage error).
bool Cli_Input_Allowed(const std::string& path);
// Whether binary output may go where args send it: not to a terminal by default, only with an
// explicit "-o -". false after a message (a usage error).
bool Cli_Binary_Output_Allowed(const Cli_Args& args);
// The output of a command: -o's value, or "-" (standard output) without it.
std::string Cli_Output(const Cli_Args& args);
// Text that a command prints goes to -o FILE when given, else to standard output: collected here,
// then written once by Cli_Finish_Text.
void Cli_Print(const std::string& text);
bool Cli_Finish_Text(const Cli_Args& args);

// The sub-commands: each returns the exit status.
int Cmd_Info(int argc, char** argv);
int Cmd_Render(int argc, char** argv);
int Cmd_Convert(int argc, char** argv);
int Cmd_Text(int argc, char** argv);
int Cmd_Program(int argc, char** argv);
int Cmd_Export(int argc, char** argv);
int Cmd_Import(int argc, char** argv);
int Cmd_Ports(int argc, char** argv);
int Cmd_Play(int argc, char** argv);
int Cmd_Effect(int argc, char** argv);
int Cmd_Transform(int argc, char** argv);

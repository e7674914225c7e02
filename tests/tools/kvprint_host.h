// What the kvprint executable's tests share: reading a file whole, one run of
// kvprint with its exit status and output, a scratch folder, and line splits.
#pragma once
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// One run of kvprint: exit status (-1 when it did not exit), standard output and error.
struct KvRun {
    int status;
    std::string out, err;
};

inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Runs kvprint with the arguments (quoted as needed), from cwd when it is given;
// its standard output and error go through files in dir.
inline KvRun RunKvprint(const std::string& dir, const std::string& args, const std::string& cwd = "")
{
    std::string cmd = cwd.empty() ? "" : "cd '" + cwd + "' && ";
    cmd += "KVRD_MODULE='" KVRD_MODULE "' KVRDUI_MODULE='" KVRDUI_MODULE "' '" KVPRINT_EXE "' " + args + " >'" + dir +
           "/stdout' 2>'" + dir + "/stderr'";
    int rc = std::system(cmd.c_str());
    return {WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, ReadFile(dir + "/stdout"), ReadFile(dir + "/stderr")};
}

// A new scratch folder under /tmp named after the test, or empty when none could be made.
inline std::string MakeScratchDir(const std::string& name)
{
    std::string tmpl = "/tmp/" + name + ".XXXXXX";
    return mkdtemp(tmpl.data()) ? tmpl : std::string();
}

// A scratch folder for large jobs: in memory (/dev/shm) when it can be written.
inline std::string MakeLargeScratchDir(const std::string& name)
{
    std::string base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    std::string tmpl = base + "/" + name + ".XXXXXX";
    return mkdtemp(tmpl.data()) ? tmpl : std::string();
}

// Writes a job file into a folder; its path.
inline std::string WriteJob(const std::string& dir, const std::string& name, const std::string& text)
{
    std::string path = dir + "/" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

inline void RemoveScratchDir(const std::string& dir)
{
    if (!dir.empty()) std::system(("rm -rf '" + dir + "'").c_str());
}

inline std::vector<std::string> Lines(const std::string& s)
{
    std::vector<std::string> v;
    std::istringstream in(s);
    std::string l;
    while (std::getline(in, l)) v.push_back(l);
    return v;
}

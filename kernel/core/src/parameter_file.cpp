#include "mrs/kernel/parameter_file.h"

#include <array>
#include <cmath>
#include <optional>
#include <span>
#include <utility>

#include "mrs/file_io.h"
#include "mrs/paths.h"
#include "mrs/text_format.h"
#include "mrs/text_reader.h"

namespace mrs::kernel {
namespace {

using Status = ParameterFileResult::Status;

ParameterFileResult failure(Status status, const std::string& message) {
    return ParameterFileResult{status, message};
}

// The records of a job in file order, one span per line of the file.
std::array<std::span<double>, 7> records(KernelJob& job) {
    return {std::span<double>(job.transmitter.v), std::span<double>(job.receiver.v),
            std::span<double>(job.computing.v),   std::span<double>(job.section.v),
            std::span<double>(job.reservedA.v),   std::span<double>(job.reservedB.v),
            std::span<double>(job.frequencyShift.v)};
}

std::array<std::span<const double>, 7> records(const KernelJob& job) {
    return {std::span<const double>(job.transmitter.v), std::span<const double>(job.receiver.v),
            std::span<const double>(job.computing.v),   std::span<const double>(job.section.v),
            std::span<const double>(job.reservedA.v),   std::span<const double>(job.reservedB.v),
            std::span<const double>(job.frequencyShift.v)};
}

// A value can be stored when its "%8.2f" text is a token the reader takes back: at most 19
// characters (|value| below about 1e16) and a finite number.
bool storable(double value) {
    return std::isfinite(value) && formatC("%.2f", value).size() <= MaxTokenLength;
}

bool pathLineStorable(const std::string& line) {
    return line.size() <= MaxPathLength && line.find_first_of("\r\n") == std::string::npos;
}

// Reads the two path lines; nullopt (and *problem) when they are missing or too long.
std::optional<std::array<std::string, 2>> readPathLines(TokenReader& reader,
                                                        std::string& problem) {
    std::array<std::string, 2> lines;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!reader.readLine(lines[i])) {
            problem = "path line " + std::to_string(i + 1) + " is missing";
            return std::nullopt;
        }
        if (lines[i].size() > MaxPathLength) {
            problem = "path line " + std::to_string(i + 1) + " is longer than " +
                      std::to_string(MaxPathLength) + " characters";
            return std::nullopt;
        }
    }
    return lines;
}

// Reads the 74 numbers of the seven records into `into`; false (and *problem) when the
// text ends early, a token is too long or a number could not be written back.
bool readRecords(TokenReader& reader, KernelJob& into, std::string& problem) {
    std::size_t taken = 0;
    for (std::span<double> record : records(into)) {
        for (double& slot : record) {
            std::string token;
            if (!reader.next(token)) {
                problem = "the file holds " + std::to_string(taken) + " numbers where " +
                          std::to_string(JobNumberCount) + " are expected";
                return false;
            }
            if (reader.failed()) {
                problem = reader.error();
                return false;
            }
            // A token that is not a finite number is refused like one out of range.
            double value = toDouble(token);
            if (isNonFiniteToken(token) || !storable(value)) {
                problem = "the number '" + token + "' on line " +
                          std::to_string(reader.lineNumber()) + " is out of range";
                return false;
            }
            slot = value;
            ++taken;
        }
    }
    return true;
}

}  // namespace

std::string defaultParameterFilePath() { return parameterFilePath(DefaultParameterFileName); }

ParameterFileResult ReadParameters(KernelJob& job, const std::string& path, ParameterMode mode) {
    const bool defaultFile = mode != ParameterMode::JobFile;
    const std::string file = defaultFile ? defaultParameterFilePath() : path;

    std::string openError;
    std::optional<std::string> text = readWholeFile(file, &openError);
    if (!text) {
        if (defaultFile) {
            job.parameterFilePath = UnsetPath;
            job.loopPicturePath = UnsetPath;
        }
        return failure(Status::NotOpened, "cannot open " + openError);
    }
    return ParseParameters(job, std::move(*text), mode, file);
}

ParameterFileResult ParseParameters(KernelJob& job, std::string text, ParameterMode mode,
                                    const std::string& file) {
    const bool defaultFile = mode != ParameterMode::JobFile;
    auto malformed = [&](const std::string& problem) {
        return failure(Status::Malformed,
                       file + ": not a kernel parameter file (" + problem + ")");
    };
    if (looksBinary(text)) return malformed("binary content");
    if (text.find_first_not_of(" \t\r\n\v\f") == std::string::npos) {
        return malformed("the file is empty");
    }

    // Everything is read into a copy, so that a file that turns out to be incomplete leaves
    // the job as it was.
    KernelJob read = job;
    TokenReader reader(std::move(text));
    reader.setMaxTokenLength(MaxTokenLength);
    std::string problem;
    if (defaultFile) {
        std::optional<std::array<std::string, 2>> lines = readPathLines(reader, problem);
        if (!lines) return malformed(problem);
        read.parameterFilePath = (*lines)[0];
        read.loopPicturePath = (*lines)[1];
    }
    if (mode != ParameterMode::DefaultPaths) {
        if (!readRecords(reader, read, problem)) return malformed(problem);
        read.computing[ComputingParameters::PulseHarmonics] = 0;
    }
    job = std::move(read);
    return {};
}

std::string parameterFileText(const KernelJob& job, bool withPathLines) {
    std::string out;
    if (withPathLines) {
        out += job.parameterFilePath + "\n";
        out += job.loopPicturePath + "\n";
    }
    for (std::span<const double> record : records(job)) {
        for (double value : record) appendC(out, "%8.2f ", value);
        out += "\n";
    }
    return out;
}

ParameterFileResult WriteParameters(KernelJob& job, const std::string& path, ParameterMode mode,
                                    FileSet* pending) {
    const bool defaultFile = mode != ParameterMode::JobFile;
    const std::string file = defaultFile ? defaultParameterFilePath() : path;

    job.reservedA[0] = 0;
    job.reservedB[0] = 0;

    if (defaultFile) {
        for (const std::string* line : {&job.parameterFilePath, &job.loopPicturePath}) {
            if (!pathLineStorable(*line)) {
                return failure(Status::Malformed,
                               file + ": not written, a path is longer than " +
                                   std::to_string(MaxPathLength) +
                                   " characters or holds a line break");
            }
        }
    }
    for (std::span<const double> record : records(std::as_const(job))) {
        for (double value : record) {
            if (!storable(value)) {
                return failure(Status::Malformed,
                               file + ": not written, the value " + formatC("%g", value) +
                                   " does not fit the file's number format");
            }
        }
    }

    if (pending) {
        pending->add(file, parameterFileText(job, defaultFile));
        return {};
    }
    std::string writeError;
    if (!writeFileAtomic(file, parameterFileText(job, defaultFile), &writeError)) {
        return failure(Status::NotOpened, "cannot write " + writeError);
    }
    return {};
}

}  // namespace mrs::kernel

// The daily package: commitments and procurement notices of a date range,
// with the registration and budget files they refer to. It runs in the
// monthly run's frame, with its own tree, module steps and writers.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/user_interface.hpp"
#include "database/firebird.hpp"
#include "generator/catalog.hpp"
#include "generator/monthly_run.hpp"
#include "records/writers.hpp"

namespace quirana::daily {

// One of the 26 items of the selection tree, in its fixed order; a module
// item has no file.
struct DailyItem {
  std::string caption;
  std::string file;  // without ".txt"; empty for a module item
};
const std::vector<DailyItem>& dailyTree();
// The 22 files of the tree, in its order.
std::vector<std::string> dailyFiles();

// The four module steps in run order, each named by its status-list caption
// ("Tabelas Cadastrais"...); the resend package runs only the last one.
const std::vector<generator::ModuleStep>& dailySteps();
const std::vector<generator::ModuleStep>& resendSteps();

// The 22 writers: the monthly writers of the shared files, which read the
// range from the run state, and the four files of the daily package only.
const generator::WriterTable& dailyWriters();
// The layouts of the daily package's files: the monthly ones, but for the
// daily-only files (Empenho and Licitacao differ from the monthly files of
// the same name).
const records::LayoutTable& dailyLayouts();

struct DailyRequest {
  std::string entidade;  // entity number ("001")
  Date INI, FIM;
  bool REENVIO = false;
  std::vector<std::string> files;  // the files ticked in the tree
  std::filesystem::path pasta;  // empty: the working folder
};

// The frame's request for a daily package.
generator::RunRequest runRequest(const DailyRequest& request);

// The warning of the window's opening when fund codes lack the court's fund.
std::optional<Message> unrelatedSourcesWarning(db::Connection& db);

}  // namespace quirana::daily

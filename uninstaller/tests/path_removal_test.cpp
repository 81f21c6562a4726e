// Removal below a trusted folder: what goes, what stays, and that no link is ever followed.
#include "uninstaller/path_removal.h"

#include <gtest/gtest.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include "uninstaller_test_support.h"

namespace {

using namespace uninstaller_test;
using kepuninstaller::Presence;
using kepuninstaller::Target;

// Gives each test a fresh temporary directory holding a "base" folder that targets are resolved
// below and an "outside" folder with a file that a removal below the base must not reach.
class PathRemovalTest : public ::testing::Test {
 protected:
  fs::path base() const { return dir_.path() / "base"; }
  fs::path outside() const { return dir_.path() / "outside"; }
  // A file outside the base that no removal may reach.
  fs::path precious() const { return outside() / "precious.txt"; }

  void SetUp() override {
    write_file(precious(), "keep me");
    fs::create_directories(base());
  }

  TempDir dir_;
};

// Each case empties and rebuilds the base, lays out its files, removes its target, then checks
// that the target reads as Missing, that the base holds exactly the names in `left`, and that the
// outside folder still holds only precious.txt.
TEST_F(PathRemovalTest, RemovesWhatIsThereAndNothingBeyond) {
  struct Case {
    const char* name;
    std::function<void(const fs::path& base, const fs::path& outside)> make;
    const char* target;
    // What must be left of the base afterwards (relative paths).
    std::vector<std::string> left;
  };
  // For example, "a file" writes a/file and removes "a/file", so the base keeps the emptied folder
  // "a": only the target goes, never its parents. "a missing target" builds nothing and still
  // expects remove_target to return true.
  const std::vector<Case> cases = {
      {"a file", [](const fs::path& b, const fs::path&) { write_file(b / "a/file", "x"); }, "a/file",
       {"a"}},
      {"a tree with a link inside pointing outside",
       [](const fs::path& b, const fs::path& o) {
         // Both links below point outside, so App.app can only be removed without touching
         // precious.txt if each link is removed as a link rather than followed.
         write_file(b / "App.app/Contents/MacOS/program", "x");
         fs::create_directory_symlink(o, b / "App.app/Contents/Resources");
         fs::create_symlink(o / "precious.txt", b / "App.app/Contents/link.txt");
       },
       "App.app", {}},
      {"the target itself a link to a folder outside",
       [](const fs::path& b, const fs::path& o) {
         fs::create_directories(b / "Library");
         // The target's last component is itself a link to the outside folder; Library stays
         // because only the target is taken.
         fs::create_directory_symlink(o, b / "Library/App.app");
       },
       "Library/App.app", {"Library"}},
      {"a missing target", [](const fs::path&, const fs::path&) {}, "Library/App.app", {}},
      {"a deep tree with empty folders",
       [](const fs::path& b, const fs::path&) {
         // Folders c and d stay empty, so the removal must also take folders that hold no files.
         fs::create_directories(b / "Tree/a/b/c/d");
         write_file(b / "Tree/a/b/file", "x");
       },
       "Tree", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clearing and recreating the base keeps one case's leftovers out of the next case's names_in
    // comparison.
    fs::remove_all(base());
    fs::create_directories(base());
    c.make(base(), outside());
    std::error_code error;
    EXPECT_TRUE(kepuninstaller::remove_target({base(), c.target}, error)) << error.message();
    EXPECT_EQ(kepuninstaller::presence({base(), c.target}, error), Presence::Missing);
    EXPECT_EQ(names_in(base()), c.left);
    EXPECT_EQ(names_in(outside()), std::vector<std::string>{"precious.txt"});
    EXPECT_TRUE(fs::exists(precious()));
  }
}

// The link here is a parent of the target rather than the target itself. Either error code is
// accepted, but in both cases removal fails and the real file outside stays.
TEST_F(PathRemovalTest, ALinkOnTheWayIsRefusedAndWhatItPointsAtStays) {
  // "Library" leads outside: removing Library/precious.txt must not reach the real file.
  fs::create_directory_symlink(outside(), base() / "Library");
  const Target target{base(), "Library/precious.txt"};
  std::error_code error;
  EXPECT_FALSE(kepuninstaller::remove_target(target, error));
  EXPECT_TRUE(error == std::errc::too_many_symbolic_link_levels || error == std::errc::not_a_directory)
      << error.message();
  // presence and may_remove must also give a false answer for a target reached through the link.
  EXPECT_FALSE(kepuninstaller::presence(target, error));
  EXPECT_FALSE(kepuninstaller::may_remove(target, error));
  EXPECT_TRUE(fs::exists(precious()));
}

// A target that climbs above the base with "..", an empty one and an absolute one are each refused
// with invalid_argument; "a/../../outside" starts inside the base and still counts as climbing
// out.
TEST_F(PathRemovalTest, TargetsClimbingOutOfTheBaseAreRefused) {
  for (const char* relative : {"../outside/precious.txt", "a/../../outside", "", "/etc"}) {
    SCOPED_TRACE(relative);
    std::error_code error;
    EXPECT_FALSE(kepuninstaller::remove_target({base(), relative}, error));
    EXPECT_EQ(error, std::errc::invalid_argument);
  }
  EXPECT_TRUE(fs::exists(precious()));
}

// presence judges the entry itself, so a link whose destination does not exist is Present. A
// target whose parent folders do not exist is Missing rather than an error.
TEST_F(PathRemovalTest, PresenceCountsADanglingLinkAsThere) {
  fs::create_symlink(dir_.path() / "nowhere", base() / "App.app");
  std::error_code error;
  EXPECT_EQ(kepuninstaller::presence({base(), "App.app"}, error), Presence::Present);
  EXPECT_EQ(kepuninstaller::presence({base(), "Other.app"}, error), Presence::Missing);
  EXPECT_EQ(kepuninstaller::presence({base(), "No/Such/App.app"}, error), Presence::Missing);
}

// The check as a user who owns the base: this process, or, run as root (who may write
// everywhere), a child that became the unprivileged user "nobody" and owns the base.
class MayRemoveTest : public PathRemovalTest {
 protected:
  static constexpr uid_t kNobody = 65534;

  // The enumerator values 0, 1 and 2 travel from the forked child to the parent as its exit
  // status. The child exits with 3 when it cannot drop root, and the parent reports any status
  // above 2 as a failure.
  enum class Answer { Allowed, Denied, Failed };

  // Only as root: the temporary directory is opened to others for traversal so that "nobody" can
  // reach the base, and the whole tree is handed to "nobody".
  void SetUp() override {
    PathRemovalTest::SetUp();
    write_file(base() / "Holder/App.app/Contents/Inner/file", "x");
    if (::geteuid() == 0) {
      fs::permissions(dir_.path(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
      for (const auto& entry : fs::recursive_directory_iterator(base())) {
        // lchown changes the owner of a link itself. The recursive iterator yields only entries
        // below the base, which is why the base is changed separately afterwards.
        ASSERT_EQ(::lchown(entry.path().c_str(), kNobody, kNobody), 0);
      }
      ASSERT_EQ(::lchown(base().c_str(), kNobody, kNobody), 0);
    }
  }

  // Without root the check runs in this process. As root a child drops its supplementary groups,
  // then its group and then its user ids; the user id goes last because once it is no longer root
  // the child could not change its groups.
  Answer may_remove(const std::string& relative) const {
    const Target target{base(), relative};
    if (::geteuid() != 0) return answer_now(target);
    const pid_t child = ::fork();
    if (child == 0) {
      if (::setgroups(0, nullptr) != 0 || ::setresgid(kNobody, kNobody, kNobody) != 0 ||
          ::setresuid(kNobody, kNobody, kNobody) != 0) {
        ::_exit(3);
      }
      ::_exit(static_cast<int>(answer_now(target)));
    }
    // A failed fork, a failed wait, a child ended by a signal and a child that could not drop root
    // all end up here as Failed.
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) > 2) {
      ADD_FAILURE() << "the check as another user did not run";
      return Answer::Failed;
    }
    return static_cast<Answer>(WEXITSTATUS(status));
  }

  // Only a permission_denied error counts as Denied; any other error is Failed, so an unexpected
  // error cannot pass as a refusal.
  static Answer answer_now(const Target& target) {
    std::error_code error;
    if (kepuninstaller::may_remove(target, error)) return Answer::Allowed;
    return error == std::errc::permission_denied ? Answer::Denied : Answer::Failed;
  }

  void set_mode(const std::string& relative, fs::perms mode) const {
    fs::permissions(base() / relative, mode);
  }
};

// Each mode is restored right after its check, because every later check expects full access
// everywhere except the folder made read-only for it.
TEST_F(MayRemoveTest, NeedsWriteAccessToTheHolderAndEveryFolderInside) {
  const fs::perms read_only = fs::perms::owner_read | fs::perms::owner_exec;
  EXPECT_EQ(may_remove("Holder/App.app"), Answer::Allowed);

  set_mode("Holder/App.app/Contents/Inner", read_only);
  EXPECT_EQ(may_remove("Holder/App.app"), Answer::Denied);
  // The file beside the folder is still the user's to remove.
  EXPECT_EQ(may_remove("Holder/App.app/Contents/Inner/file"), Answer::Denied);
  set_mode("Holder/App.app/Contents/Inner", fs::perms::owner_all);

  set_mode("Holder", read_only);
  EXPECT_EQ(may_remove("Holder/App.app"), Answer::Denied);
  // What is not there needs no right.
  EXPECT_EQ(may_remove("Holder/Missing.app"), Answer::Allowed);
  set_mode("Holder", fs::perms::owner_all);
  EXPECT_EQ(may_remove("Holder/App.app"), Answer::Allowed);
}

// roots-file is written after SetUp's lchown, so it stays root's. In a sticky folder, removing an
// entry is allowed only to the owner of the entry or of the folder. "nobody" first owns the
// folder; after the folder is given to root it owns neither, while App.app is still its own.
TEST_F(MayRemoveTest, AStickyFolderLetsOnlyTheOwnersRemove) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs a file of another user: run as root";
  // A file of root's in the user's sticky folder open to all.
  write_file(base() / "Holder/roots-file", "x");
  set_mode("Holder", fs::perms::all | fs::perms::sticky_bit);
  EXPECT_EQ(may_remove("Holder/roots-file"), Answer::Allowed);  // the folder is the user's
  ASSERT_EQ(::lchown((base() / "Holder").c_str(), 0, 0), 0);
  EXPECT_EQ(may_remove("Holder/roots-file"), Answer::Denied);  // neither is now
  EXPECT_EQ(may_remove("Holder/App.app"), Answer::Allowed);    // the user's own entry
}

}  // namespace

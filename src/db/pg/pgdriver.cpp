// in progress
namespace movaro::db { void registerPgDriver() {} }

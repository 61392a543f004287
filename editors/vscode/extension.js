// Starts q7ls for the Q7 files of the workspace and hands it the folders
// of the settings, which decide where used modules and libraries are found.
const { workspace } = require('vscode');
const { LanguageClient, TransportKind } = require('vscode-languageclient/node');

let client;

function activate() {
  const settings = workspace.getConfiguration('q7');
  const serverOptions = { command: settings.get('server.path', 'q7ls'), transport: TransportKind.stdio };
  const initializationOptions = {
    moduleDirs: settings.get('moduleDirs', []),
    libraryDirs: settings.get('libraryDirs', []),
  };
  if (settings.get('config')) initializationOptions.config = settings.get('config');
  const clientOptions = {
    documentSelector: [{ scheme: 'file', language: 'q7' }],
    initializationOptions,
  };
  client = new LanguageClient('q7ls', 'Q7 language server', serverOptions, clientOptions);
  return client.start();
}

function deactivate() {
  return client ? client.stop() : undefined;
}

module.exports = { activate, deactivate };

// Put before Emscripten's output for Node.  An ES module has no require or
// __dirname, which Emscripten 3.1.6's Node code uses; and that code fetches
// the .wasm file whenever a global fetch exists (Node's cannot fetch file:
// URLs), else reads it from disk.  The names below hold in this module only.
import { createRequire } from 'node:module';
import { dirname } from 'node:path';
import { fileURLToPath } from 'node:url';

const require = createRequire(import.meta.url);
const __dirname = dirname(fileURLToPath(import.meta.url));
const fetch = undefined;
